#pragma once
// Recordings are written piece by piece through the front ends' one way of writing a file:
// whole or not at all under their name, or streamed in place to a pipe or a device.

#include "frontends/outputs/file_output.h"

namespace record {

using FileSink = frontends::OutputFile;

} // namespace record
