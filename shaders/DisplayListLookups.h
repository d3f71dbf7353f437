// DisplayListLookups: the property-sheet lookups the device layer's display lists record and patch with.
#pragma once

namespace Shadekiln
{
// Installed with the run-time: the threaded client's recording forms take their values through these, and the
// lists' calls read the global sheet, the built-in values and the texture slots through them; the client's
// combiner records read a stage texture's dimension through them.
void InstallDisplayListLookups();
} // namespace Shadekiln
