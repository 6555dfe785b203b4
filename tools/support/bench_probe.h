#pragma once

#include "tavlo/devices/hw_probe.h"

#include <QStringList>

namespace tavlo::tools {

// The machine's probe, with the bench's terminals listed among the serial ports.
class BenchProbe : public RealHwProbe {
public:
    explicit BenchProbe(QStringList terminals)
        : _terminals(std::move(terminals))
    {
    }

protected:
    QStringList listPorts() const override { return RealHwProbe::listPorts() + _terminals; }

private:
    QStringList _terminals;
};

} // namespace tavlo::tools
