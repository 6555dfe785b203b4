// Precompiled headers of the parts without widgets: Qt Core and the standard library.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>
#endif
