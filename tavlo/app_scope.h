#pragma once

namespace tavlo {

// The access scope through which screens reach the shared services (database, settings, texts).
// Filled in by the application shell.
class AppScope;

} // namespace tavlo
