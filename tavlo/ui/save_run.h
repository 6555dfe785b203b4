#pragma once

#include "tavlo/documents/save_guard.h"

#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>

namespace tavlo {

// One save of a document editor, from its first check to its end. While it lives the editor
// refuses a second save; `end` (or, on a road that drops the run, the destructor) lets the next
// one in, runs the end it was begun with while the editor lives, and finishes `future()`. UI
// thread only.
class SaveRun {
public:
    // The running save, or null while another runs on `saves`.
    static std::shared_ptr<SaveRun> begin(
        SaveGuard& saves, bool printAfter = false, std::function<void()> onEnd = {})
    {
        std::shared_ptr<SaveGuard::Run> guard = saves.begin(std::move(onEnd));
        if (!guard)
            return nullptr;
        return std::shared_ptr<SaveRun>(new SaveRun(std::move(guard), printAfter));
    }

    ~SaveRun() { end(); }
    SaveRun(const SaveRun&) = delete;
    SaveRun& operator=(const SaveRun&) = delete;

    void end()
    {
        if (_guard->ended())
            return;
        _guard->end();
        _done.finish();
    }
    bool ended() const { return _guard->ended(); }
    // Finishes when the save ends, however it ended.
    QFuture<void> future() const { return _done.future(); }

    // The document prints once it is saved.
    const bool printAfter;
    // The document was not stored yet when the writing began.
    bool wasNew = false;

private:
    SaveRun(std::shared_ptr<SaveGuard::Run> guard, bool print)
        : printAfter(print)
        , _guard(std::move(guard))
    {
        _done.start();
    }

    std::shared_ptr<SaveGuard::Run> _guard;
    QPromise<void> _done;
};

} // namespace tavlo
