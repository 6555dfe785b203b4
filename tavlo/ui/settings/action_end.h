#pragma once

#include <QFuture>
#include <QPromise>

#include <exception>
#include <memory>

namespace tavlo {

// The end of a long action that runs in steps: the runner waits on its future; a step that
// fails ends it with the failure, a step that ended without an answer ends it quietly.
class ActionEnd {
public:
    ActionEnd()
        : _done(std::make_shared<QPromise<void>>())
    {
        _done->start();
    }
    QFuture<void> future() const { return _done->future(); }
    void finish() const { _done->finish(); }
    auto failure() const
    {
        return [done = _done](const std::exception_ptr& error) {
            if (error)
                done->setException(error);
            done->finish();
            return true;
        };
    }

private:
    std::shared_ptr<QPromise<void>> _done;
};

} // namespace tavlo
