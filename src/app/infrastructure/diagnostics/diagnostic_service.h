#pragma once

namespace kavren {

// Reserved for support diagnostics; it has no operations yet.
class DiagnosticService {};

} // namespace kavren
