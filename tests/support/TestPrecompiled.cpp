// TestPrecompiled: compiles the precompiled header the test programs reuse; the program itself runs no tests.
