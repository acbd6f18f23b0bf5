# Tests left out of the Windows cross build (run under Wine), each with why.
# LEFT_OUT_<area> holds GoogleTest names or patterns of tests/<area>.
