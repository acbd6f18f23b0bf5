# Tests left out of the Windows cross build (run under Wine), each with why.
# LEFT_OUT_<area> holds GoogleTest names of tests/<area>.

# They drive the program through POSIX shell tools (bash, kill, ulimit,
# timeout, pipes as /dev/stdin, process substitution), which cmd.exe has not:
# signals sent by kill, a file-size limit through a symbolic link, pipes.
list(APPEND LEFT_OUT_cli
  InterruptTest.SignalStopsConvertAndLeavesTheEarlierOutput
  HostileTest.AFailedWriteThroughALinkKeepsTheFileItPointsTo
  HostileTest.PipesAreReadToTheirEnd)
# A Windows file name cannot hold a control character: the file the test
# starts from cannot be made.
list(APPEND LEFT_OUT_cli HostileTest.ControlCharactersAreEscapedAndKeptOutOfTheListing)
# Their expected texts hold the '/' that joins an output folder and a name on
# Linux; Windows joins them with '\'. scripts/compare-windows.sh checks the
# same conversions by their files' names and bytes.
list(APPEND LEFT_OUT_cli
  ConvertTest.ParallelJobsWriteWhatASequentialRunWrites
  ConvertTest.DryRunPrintsThePathsThatARunWrites
  ConvertTest.ExitStatusAndMessages
  HostileTest.AListingThatFailsBesideAKeptStreamIsSaidOnTheCommandLine
  HostileTest.TwoOutputsOfOneFileWithTheSameNameRefuseThatFile
  HostileTest.NamesTooLongOrFoldersMissingAreRefusedUpFront)
