#pragma once

#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"

#include <QColor>
#include <QString>

namespace quv {

// The application's theme glue: start-up defaults and applying a palette by id.
class TavloThemes {
public:
    // White as the fallback palette and the system-bar adjustment as the hook, without applying a
    // palette. The application's entry calls this before its first screen.
    static void setDefaults();
    // The defaults once per process, then the default palette; later calls do nothing.
    static void ensure();
    // Makes the palette of `id` current; an unknown or null id gives the application default.
    static void wear(const QString& id);
};

struct SystemBars {
    static QuvBarStyle adjust(const QuvBarStyle& style);
};

// The theme of the application root for the current palette.
const QuvMaterialTheme& tavloTheme();

// Fills the area beside the centred content column on wide windows.
QColor wallDeep();
QColor panelShadow();

} // namespace quv
