#include "animation/kinemar/ClipMuscleConstant.h"
