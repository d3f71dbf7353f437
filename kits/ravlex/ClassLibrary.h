// ClassLibrary: the class-library classes every program of the runtime carries, whether or not its own code
// names them, so scripts find them by name and the metadata file lists them.
#pragma once

namespace ravlex {

// Registers them (once; later calls do nothing). The core library's start (GetCorlibImage) calls it.
void RegisterClassLibrary();

} // namespace ravlex
