// SPDX-License-Identifier: GPL-3.0-or-later
// Lets file permissions bind the calling thread even when the tests run as root.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vantorel {

// While it lives, the calling thread has no capability that passes over file permissions
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER): a read-only file or folder refuses root
// as it refuses a player. Capabilities are kept per thread and stay in the permitted set, so
// they come back when it goes. For a user that is not root it changes nothing.
class Unprivileged {
public:
    Unprivileged()
    {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~Unprivileged()
    {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

}  // namespace vantorel
