#pragma once

#include <QString>

#include <exception>
#include <memory>

// The reads of the store a view makes while it paints (grid cells, the note views). A read that
// fails gives the fallback (an empty cell) instead of leaving the view, and the error goes to the
// general error reporting once per failure episode, after the painting, not once per cell:
// - after a failure no further read is tried until the event loop has come back (one wait for a
//   lock per painting, not one per cell);
// - the next failure is reported again only after the read that failed (the same key, e.g. the
//   same row) has succeeded, or after rearm() (the view's content was reset).
class GuardedReads
{
public:
    GuardedReads();

    template <typename Value, typename Read>
    Value read(int key, const Read &read, Value fallback = Value()) const
    {
        if (m_state->resting)
            return fallback;
        try {
            Value value = read();
            succeeded(key);
            return value;
        } catch (const std::exception &error) {
            failed(key, QString::fromUtf8(error.what()));
        } catch (...) {
            failed(key, QStringLiteral("Непредвиденная ошибка"));
        }
        return fallback;
    }

    void rearm() const;

private:
    struct State
    {
        bool armed = true;   // the next failure is reported
        bool resting = false; // a failure in this pass of the event loop: no more tries
        int failedKey = 0;
    };

    void succeeded(int key) const;
    void failed(int key, const QString &errorText) const;

    std::shared_ptr<State> m_state;
};
