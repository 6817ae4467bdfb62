// TKCustomSubWnd: a component that sees every event of its form's window before the form does.
#include "placement/WindowHook.h"

#include "platform/MainWindowBase.h"

#include <QEvent>
#include <QWidget>

namespace vantorel {

TKCustomSubWnd::TKCustomSubWnd(QWidget* owner) : QObject(owner) {}

TKCustomSubWnd::~TKCustomSubWnd()
{
    if (hookedForm_ && hooked_) hookedForm_->removeEventFilter(this);
}

void TKCustomSubWnd::SetHookedForm(QWidget* form)
{
    if (form == hookedForm_) return;
    if (hookedForm_) {
        if (hooked_) hookedForm_->removeEventFilter(this);
        disconnect(removal_);
    }
    hookedForm_ = form;
    hooked_ = false;
    if (form) {
        // No native window is created for this: a filter needs none, and a window created
        // before the first show would place its client area, not its frame, at pos().
        form->installEventFilter(this);
        hooked_ = true;
        removal_ = connect(form, &QObject::destroyed, this, &TKCustomSubWnd::hookedFormDestroyed);
    }
}

void TKCustomSubWnd::hookedFormDestroyed()
{
    hookedForm_ = nullptr;
    hooked_ = false;
}

bool TKCustomSubWnd::FormWndProc(QEvent*) { return false; }

bool TKCustomSubWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (!hooked_ || watched != hookedForm_) return QObject::eventFilter(watched, event);
    if (event->type() != TDXForm::windowDestroyEventType()) return FormWndProc(event);

    // The window goes after this event, and the hook with it, also when FormWndProc throws.
    struct Unhook {
        TKCustomSubWnd* self;
        ~Unhook()
        {
            if (self->hookedForm_ && self->hooked_) self->hookedForm_->removeEventFilter(self);
            self->hooked_ = false;
        }
    } unhook{this};
    try {
        return FormWndProc(event);
    } catch (...) {
        // Raised by destroyWindowHandle once the event has been delivered.
        auto* form = qobject_cast<TDXForm*>(hookedForm_);
        if (!form) throw;
        form->postponeError(std::current_exception());
        return false;
    }
}

} // namespace vantorel
