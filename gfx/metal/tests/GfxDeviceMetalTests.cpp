// GfxDeviceMetal: passes, frames, read-back and the capabilities record, against the recording Metal kit.
#include <gtest/gtest.h>
