// SPDX-License-Identifier: GPL-3.0-or-later
// The playfield drawn by the X server itself from its own pre-scaled copies of the pictures.
#pragma once

#include "pictures/Scene.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <xcb/xcb.h>

namespace vantorel {

class PictureList;

// Each picture lives in the X server as a pixmap enlarged by the whole factor (device pixel
// ratio times zoom), with a 1-bit mask where it has a colour key, uploaded once with checked
// requests. A frame then sends only fills and copies, straight into the window, for the part
// of the playfield whose pictures changed since the scene drawn last. It uses Qt's own X connection, so its requests
// keep their order with Qt's.
class XcbPresenter {
public:
    // Null, with the reason in `whyNot`, when the window cannot be served this way: not an xcb
    // platform, a window depth other than 24 or 32, an unusual pixel layout, or an upload the
    // server refused. `shown` (the playfield's size, RGB32) is the picture on show, the window's
    // start content.
    static std::unique_ptr<XcbPresenter> create(uint32_t window, int factor, const PictureList& pictures,
                                                const QImage& shown, QString* whyNot = nullptr);
    ~XcbPresenter();
    XcbPresenter(const XcbPresenter&) = delete;
    XcbPresenter& operator=(const XcbPresenter&) = delete;

    int factor() const { return factor_; }
    // Sends what differs between `scene` (over a playfield filled with the raw pixel `fill`)
    // and the scene sent last; the first present sends the whole playfield. False when nothing
    // changed.
    bool present(const Scene& scene, uint32_t fill);
    // The whole picture again, for an expose of the window.
    void repaint();

    // An X error about one of this presenter's resources has been seen, or a scene held a
    // picture the server has no copy of (the errors reach Qt's
    // event loop, which hands them to the filter that sets this): the presenter is of no use.
    bool failed() const { return failed_; }
    // Called once, from the event loop, when an error makes the presenter fail.
    std::function<void()> onFailed;

    // The scene sent last (what the window shows, over its fill). Before the first present there
    // is none: the window shows the picture the presenter was made with.
    bool hasDrawnScene() const { return drawnKnown_; }
    const Scene& drawnScene() const { return drawn_; }

    // For the tests: the connection, and the pixmap holding a picture (0 when it has none).
    xcb_connection_t* connection() const { return connection_; }
    uint32_t pixmapOf(const void* picture) const;

private:
    struct Copy {
        uint32_t pixmap = 0;
        uint32_t mask = 0;  // 0: no pixel of the picture is its colour key
        int width = 0, height = 0;
    };
    class ErrorFilter;

    XcbPresenter() = default;
    // Send the pixels of a picture or its mask; the checks go to `checks`, looked at together.
    void upload(const QImage& picture, uint32_t drawable, uint32_t gc, int depth,
                std::vector<xcb_void_cookie_t>& checks);
    void uploadMask(const QImage& picture, uint32_t key, uint32_t mask, std::vector<xcb_void_cookie_t>& checks);
    void drawRect(const Scene& scene, const QRect& area);
    uint32_t newId();
    void noteError(uint32_t resource);

    xcb_connection_t* connection_ = nullptr;
    uint32_t window_ = 0;
    int factor_ = 1;
    int depth_ = 24;
    uint32_t start_ = 0;     // the picture on show when the presenter was made, at the factor
    uint32_t plainGc_ = 0;   // copies without a mask, the fill
    uint32_t maskedGc_ = 0;  // copies through a picture's mask
    uint32_t maskGc_ = 0;    // drawing the masks (depth 1)
    uint32_t maskSet_ = 0;   // the mask and origin last set on maskedGc_
    int maskX_ = 0, maskY_ = 0;
    uint32_t fillSet_ = 0;
    bool fillKnown_ = false;
    std::unordered_map<const void*, Copy> copies_;
    std::vector<uint32_t> resources_;
    Scene drawn_;
    bool drawnKnown_ = false;
    bool failed_ = false;
    std::unique_ptr<ErrorFilter> filter_;
};

// Whether the presenter may be tried at all: the platform is xcb and VANTOREL_XCB_PRESENT is
// not "0".
bool xcbPresenterWanted();

}  // namespace vantorel
