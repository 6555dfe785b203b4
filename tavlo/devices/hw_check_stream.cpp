/*
 * Collects check results until the expected number is in or it is closed, then signals the end
 * once and drops later results.
 */
#include "tavlo/devices/hw_check_stream.h"

namespace tavlo {

HwCheckStream::HwCheckStream(int expected)
    : _expected(expected)
{
}

void HwCheckStream::add(const HwResult& result)
{
    if (_finished)
        return;
    _results.append(result);
    emit this->result(result);
    if (_results.size() >= _expected)
        close();
}

void HwCheckStream::close()
{
    if (_finished)
        return;
    _finished = true;
    emit finished();
}

} // namespace tavlo
