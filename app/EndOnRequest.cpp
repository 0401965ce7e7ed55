#include "app/EndOnRequest.h"

#include "store/platform/StopRequest.h"

#include <QCoreApplication>
#include <QSocketNotifier>

namespace EndOnRequest {

void install()
{
    StopRequest::catchRequests();
    const int descriptor = StopRequest::wakeDescriptor();
    if (descriptor < 0)
        return;
    auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        StopRequest::drain();
        QCoreApplication::exit(StopRequest::exitStatus());
    });
}

} // namespace EndOnRequest
