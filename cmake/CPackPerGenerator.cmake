# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack for each generator: the .deb installs under /usr, the source package has no prefix.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
endif()
