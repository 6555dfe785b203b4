#pragma once

#include <functional>
#include <memory>

namespace tavlo {

// One save at a time, for an editor of one document. `begin` hands out the running save, or
// nothing while one runs; the run's `end` (or, on a path that drops it, its destructor) lets the
// next one in and runs the end it was begun with, while the guard lives. UI thread only.
class SaveGuard {
public:
    class Run {
    public:
        ~Run() { end(); }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        void end()
        {
            if (_ended)
                return;
            _ended = true;
            const std::shared_ptr<bool> running = _running.lock();
            if (!running)
                return; // the editor is gone
            *running = false;
            if (_onEnd)
                _onEnd();
        }
        bool ended() const { return _ended; }

    private:
        friend class SaveGuard;
        Run(const std::shared_ptr<bool>& running, std::function<void()> onEnd)
            : _running(running)
            , _onEnd(std::move(onEnd))
        {
            *running = true;
        }

        std::weak_ptr<bool> _running;
        std::function<void()> _onEnd;
        bool _ended = false;
    };

    bool running() const { return *_running; }

    // The running save, or null while another runs.
    std::shared_ptr<Run> begin(std::function<void()> onEnd = {})
    {
        if (*_running)
            return nullptr;
        return std::shared_ptr<Run>(new Run(_running, std::move(onEnd)));
    }

private:
    std::shared_ptr<bool> _running = std::make_shared<bool>(false);
};

} // namespace tavlo
