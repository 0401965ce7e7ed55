#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <utility>

// Errors must not cross Qt's event loop: every event handler runs inside guarded(), which hands
// anything it catches to the general error reporting installed at start-up.
namespace Guard {

using Reporter = std::function<void(const QString &errorText)>;
void setReporter(Reporter reporter);
void report(const QString &errorText);

template <typename Handler>
void guarded(Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception &error) {
        report(QString::fromUtf8(error.what()));
    } catch (...) {
        report(QStringLiteral("Непредвиденная ошибка"));
    }
}

} // namespace Guard
