// SPDX-License-Identifier: GPL-3.0-or-later
// The X keyboard's keymap through xkbcommon, and the script each of its groups writes.
#include "platform/KeyboardLayout.h"
#include "platform/KeyboardLog.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QChar>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <array>
#include <utility>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace vantorel {
namespace {
LetterScript overrideScript = LetterScript::Unknown;
constexpr const char* kByLastLetter = "the last letter typed tells the layout's script";

const char* nameOf(LetterScript script)
{
    switch (script) {
    case LetterScript::Latin: return "Latin";
    case LetterScript::Other: return "another script";
    case LetterScript::Unknown: break;
    }
    return "not known";
}

// The X key codes of the 26 letter positions of a pc105 keyboard (the rows Q-P, A-L, Z-M).
constexpr std::array<xkb_keycode_t, 26> kLetterPositions = {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 38, 39, 40,
                                                            41, 42, 43, 44, 45, 46, 52, 53, 54, 55, 56, 57, 58};

// The X events that say the keymap changed (XKB's new-keyboard and map notices, the core
// mapping notice): the keymap is read again at the next key.
class KeymapWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit KeymapWatch(xcb_connection_t* connection) : QObject(qApp), connection_(connection)
    {
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        uint8_t firstEvent = 0;
        if (context_ &&
            xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr))
            xkbEvent_ = firstEvent;
        if (xkbEvent_ >= 0)
            qCInfo(keyboardLog, "the layout's script is read from the X keyboard's keymap (xkbcommon)");
        else
            qCInfo(keyboardLog, "%s: %s", kByLastLetter,
                   context_ ? "the X server offers no XKB extension" : "xkbcommon made no context");
        qApp->installNativeEventFilter(this);
    }
    ~KeymapWatch() override
    {
        if (keymap_) xkb_keymap_unref(keymap_);
        if (context_) xkb_context_unref(context_);
    }

    LetterScript scriptOfGroup(unsigned group)
    {
        if (stale_) load();
        if (group >= scripts_.size() || !keymap_) return LetterScript::Unknown;
        return scripts_[group];
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        constexpr uint8_t kNewKeyboardNotify = 0, kMapNotify = 1;
        // An XKB event carries its own kind in the byte after the response type.
        if (xkbEvent_ >= 0 && kind == xkbEvent_) {
            const uint8_t xkbKind = reinterpret_cast<const uint8_t*>(event)[1];
            if (xkbKind == kNewKeyboardNotify || xkbKind == kMapNotify) stale_ = true;
        } else if (kind == XCB_MAPPING_NOTIFY) {
            stale_ = true;
        }
        return false;
    }

private:
    void load()
    {
        stale_ = false;
        if (keymap_) xkb_keymap_unref(keymap_);
        keymap_ = nullptr;
        if (!context_ || xkbEvent_ < 0) return;
        const int32_t device = xkb_x11_get_core_keyboard_device_id(connection_);
        if (device < 0) {
            qCInfo(keyboardLog, "%s: the X server names no core keyboard", kByLastLetter);
            return;
        }
        keymap_ = xkb_x11_keymap_new_from_device(context_, connection_, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!keymap_) {
            qCInfo(keyboardLog, "%s: the X keyboard's keymap could not be read", kByLastLetter);
            return;
        }
        for (unsigned group = 0; group < scripts_.size(); ++group) scripts_[group] = countScript(group);
        QByteArray groups;
        const auto layouts = std::min<xkb_layout_index_t>(xkb_keymap_num_layouts(keymap_), scripts_.size());
        for (xkb_layout_index_t group = 0; group < layouts; ++group)
            groups += (group ? ", " : "") + QByteArray(nameOf(scripts_[group]));
        qCInfo(keyboardLog,
               "the X keyboard's keymap is read; the script of each layout in it: %s (for a layout whose script "
               "is unknown, the last letter typed tells it)",
               groups.constData());
    }

    // A layout writes another script when more of its letter positions give letters of another
    // script than Latin ones: Greek and Hebrew keep a punctuation mark or two there, Dvorak
    // puts its punctuation on the top row.
    LetterScript countScript(unsigned group) const
    {
        int latin = 0, other = 0;
        for (const xkb_keycode_t key : kLetterPositions) {
            const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap_, key);
            if (groups == 0) continue;
            const xkb_keysym_t* symbols = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap_, key, group % groups, 0, &symbols) < 1) continue;
            const char32_t ch = xkb_keysym_to_utf32(symbols[0]);
            if (ch == 0 || (!QChar::isLetter(ch) && !QChar::isMark(ch))) continue;
            const QChar::Script script = QChar::script(ch);
            if (script == QChar::Script_Latin)
                ++latin;
            else if (script != QChar::Script_Common && script != QChar::Script_Inherited)
                ++other;
        }
        if (latin == 0 && other == 0) return LetterScript::Unknown;
        return other > latin ? LetterScript::Other : LetterScript::Latin;
    }

    xcb_connection_t* connection_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    int xkbEvent_ = -1;
    bool stale_ = true;
    std::array<LetterScript, 4> scripts_{};  // XKB has at most four groups
};

QPointer<KeymapWatch> watch;
}  // namespace

LetterScript currentLetterScript(uint32_t x11State)
{
    if (overrideScript != LetterScript::Unknown) return overrideScript;
    if (!watch) {
        // Said once: the answer stays the same until the program ends.
        static bool told = false;
        if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) {
            if (!std::exchange(told, true))
                qCInfo(keyboardLog, "%s: no X keyboard on Qt's %s platform", kByLastLetter,
                       qGuiApp ? qPrintable(QGuiApplication::platformName()) : "(not yet started)");
            return LetterScript::Unknown;
        }
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection()) {
            if (!std::exchange(told, true)) qCInfo(keyboardLog, "%s: Qt gives no X connection", kByLastLetter);
            return LetterScript::Unknown;
        }
        watch = new KeymapWatch(x11->connection());
    }
    return watch->scriptOfGroup((x11State >> 13) & 3);
}

void setLetterScriptOverride(LetterScript script)
{
    overrideScript = script;
    if (script == LetterScript::Unknown)
        qCInfo(keyboardLog, "the layout's script is asked of the X keyboard again");
    else
        qCInfo(keyboardLog, "the layout's script is set by the driver: %s", nameOf(script));
}

}  // namespace vantorel
