// DataScriptLists: the script runtime's lists of its own element kinds, made for the data tool.
#pragma once

// A metadata file can name a list but cannot carry its code: the lists of the runtime's own element kinds
// (numbers, bools, chars, strings) are made here, so script fields of those kinds are read. Lists of classes the
// tool knows only from the file (the engine's value types, a game's classes) cannot be had. The same goes for the
// one dictionary of value type a game class holds (text to number).
void DataScriptsMakeRuntimeLists();
