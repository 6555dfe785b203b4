// The main of a fuzz target in the test build: no libFuzzer, just the target's entry run over the
// files named on the command line (folders: the files in them) and a fixed set of made-up inputs.
// It proves the target still builds and links as its script builds it, and that these inputs
// pass; the search for new inputs is the fuzz scripts' work.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// libFuzzer's optional hook, found through a weak symbol: GCC's and Clang's alone.
#if defined(__GNUC__) || defined(__clang__)
#define TAVLO_FUZZ_INIT_HOOK 1
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
#endif

namespace {

void runOne(const QByteArray& bytes)
{
    LLVMFuzzerTestOneInput(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

void runFile(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        runOne(file.readAll());
}

} // namespace

int main(int argc, char** argv)
{
#ifdef TAVLO_FUZZ_INIT_HOOK
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
#endif
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(path).isDir()) {
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                runFile(it.next());
                ++files;
            }
        } else {
            runFile(path);
            ++files;
        }
    }
    const std::vector<QByteArray> fixed = { QByteArray(), QByteArray("0"), QByteArray("-1.5e308"),
        QByteArray("PK\x03\x04", 4), QByteArray("a,b\r\n1,2\n"), QByteArray("\xEF\xBB\xBF\xFF\xFE", 5),
        QByteArray(4096, '\0'), QByteArray(4096, '\xFF') };
    for (const QByteArray& bytes : fixed)
        runOne(bytes);
    std::mt19937 random(74);
    for (int n = 0; n < 200; ++n) {
        QByteArray bytes(int(random() % 512), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random());
        runOne(bytes);
    }
    std::printf("smoke: %d files, %zu fixed inputs, 200 random ones\n", files, fixed.size());
    return 0;
}
