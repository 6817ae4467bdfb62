// Installing and restoring the seams of a headless run.
#include "replay/HeadlessSession.h"

#include "platform/Application.h"
#include "platform/RunTimeRandom.h"
#include "sound/SoundList.h"

namespace vantorel {

HeadlessSession::HeadlessSession() : fileSeam_(files)
{
    application().steppedByHand = true;
    application().setModalUi(&boxes);
    setTimeOfDaySource([this] { return clockSource ? clockSource() : clock; });
    setSoundObserver([this](const QString& name) {
        if (onSound) onSound(name);
    });
}

HeadlessSession::~HeadlessSession()
{
    setSoundObserver({});
    setTimeOfDaySource({});
    application().setModalUi(nullptr);
    application().steppedByHand = false;
}

}  // namespace vantorel
