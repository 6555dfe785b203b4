#pragma once

#include <atomic>
#include <mutex>

struct sqlite3_vfs;

namespace tavlo::test {

// A seam under SQLite, after LevelDB's EnvWrapper: a VFS over the platform's that passes every
// call through and fails writes, syncs or truncates on command, from the n-th call on. While an
// object lives it is the default VFS, so every connection opened meanwhile (the worker's, a
// file check's, a VACUUM INTO target) goes through it. One at a time; calls may come from any
// thread.
class FaultyVfs {
public:
    enum class Op { write, sync, truncate };
    static constexpr int opCount = 3;

    FaultyVfs();
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // From the `nth` call of `op` counted from now (1: the very next), that call fails with
    // `code` (0: SQLite's I/O error of the kind), and every later one too unless `once`.
    void failFrom(Op op, int nth, int code = 0, bool once = false);
    // Fails nothing any more; the counts start again.
    void heal();
    // The calls of `op` since the last failFrom or heal, and how many of all were failed.
    int calls(Op op) const;
    int failed() const;

private:
    friend struct FaultyVfsHooks;
    // Whether this call of `op` fails, and with what code.
    int verdict(Op op);

    struct Rule {
        int nth = 0; // 0: never
        int code = 0;
        bool once = false;
    };
    mutable std::mutex _mutex;
    Rule _rules[opCount];
    int _calls[opCount] = {};
    int _failed = 0;
    sqlite3_vfs* _real = nullptr;
    sqlite3_vfs* _vfs = nullptr;
};

} // namespace tavlo::test
