#include "runner/app_module.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace tavlo::runner {

namespace {

// The program's own library search path (its run path first). A plain dlopen by name would use
// the caller's path, and under the sanitizers the caller is the sanitizer's library.
std::vector<std::string> programSearchPath()
{
    std::vector<std::string> dirs;
    void* program = ::dlopen(nullptr, RTLD_NOW);
    if (!program)
        return dirs;
    Dl_serinfo size {};
    if (::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0 || size.dls_size == 0)
        return dirs;
    std::vector<char> storage(size.dls_size);
    auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
    info->dls_size = size.dls_size;
    info->dls_cnt = size.dls_cnt;
    if (::dlinfo(program, RTLD_DI_SERINFO, info) != 0)
        return dirs;
    for (unsigned i = 0; i < info->dls_cnt; ++i) {
        if (info->dls_serpath[i].dls_name && *info->dls_serpath[i].dls_name)
            dirs.emplace_back(info->dls_serpath[i].dls_name);
    }
    return dirs;
}

} // namespace

void* loadModuleEntry(const char* symbol, QString* why)
{
    // A call of the module into a library is bound the first time it is made: binding every one
    // at load held up each start for thousands that a run never makes.
    constexpr int mode = RTLD_LAZY | RTLD_GLOBAL;
    void* module = nullptr;
    for (const std::string& dir : programSearchPath()) {
        module = ::dlopen((dir + "/libapp.so").c_str(), mode);
        if (module)
            break;
    }
    if (!module)
        module = ::dlopen("libapp.so", mode);
    if (!module) {
        *why = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    void* entry = ::dlsym(module, symbol);
    if (!entry)
        *why = QString::fromLocal8Bit(::dlerror());
    return entry;
}

} // namespace tavlo::runner
