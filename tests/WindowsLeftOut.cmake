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
# They build the index with a C compiler and the listings' assemblers through
# a POSIX shell (cd, redirections, command -v), none of which the Windows
# build has; the index's layout test runs.
list(APPEND LEFT_OUT_writers
  BankIndexTest.CIndexCompilesAsStrictC99
  BankIndexTest.AssemblerIndexAssemblesInEverySyntax)
# A folder is made read-only by its mode bits, and /proc stands in for one
# under the superuser; Windows has neither.
list(APPEND LEFT_OUT_cli OptionChecksTest.DryRunIntoAReadOnlyFolderFailsAsTheRunWould)
# More that run the program through a POSIX shell: two runs at once with '&',
# names quoted with single quotes, SIGPIPE trapped for a reader that goes away.
list(APPEND LEFT_OUT_cli
  RunOutputsTest.TwoProcessesNeverLeaveAMixedSet
  RunOutputsTest.CHeadersThatWouldDefineTheSameNamesAreRefused
  OptionChecksTest.DecodeToAPipeWhoseReaderWentAway)
# The sweep of stale temporaries asks whether their process still lives
# (kill with signal 0), which the Windows build does not: it leaves them.
list(APPEND LEFT_OUT_cli RunOutputsTest.StaleTemporariesOfTheRunsOwnOutputsAreRemoved
  BuildTest.StaleTemporariesOfTheSetsFilesAreRemoved)
# "/abs/b.wav" is absolute on Linux only; on Windows it joins the set's folder.
list(APPEND LEFT_OUT_core SoundSetTest.OwnOptionsOverrideDefaultsAndPathsFollowTheSetFile)
# Sound-set builds: two send signals through a POSIX shell (kill, '&', $!),
# two expect the '/' that joins an output folder and a name on Linux (one also
# prepares a sound, which this build cannot).
list(APPEND LEFT_OUT_cli
  InterruptTest.SecondSignalRemovesTheTemporariesBeforeExiting
  BuildTest.AnInterruptedBuildIsFollowedByACorrectOne
  BuildTest.OnlyWhatChangedIsConvertedAgain
  BuildTest.DryRunListsWhatWouldBeConvertedAndHelpDescribesTheFile)
# Pipes a file through the preparation and info with cat and '|' of a POSIX
# shell, and names the pipe /dev/stdin, which Windows has neither of.
list(APPEND LEFT_OUT_cli SourcesTest.PipesThroughThePreparationAndInfo)
# Makes its sources of every kind with Linux's sound tools (sox, flac, oggenc,
# opusenc, ffmpeg) and fails where one is missing; Windows has none of them.
# scripts/compare-windows.sh converts FLAC, Ogg, float and 24-bit sources
# made on Linux with both programs instead.
list(APPEND LEFT_OUT_audio SoundFileReaderTest.EachKindReadsAsItsSixteenBitTwin)
