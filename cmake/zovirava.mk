# A make fragment for sound sets built with zovirava-cli.
#
#   include zovirava.mk
#   $(eval $(call zovirava_sound_set,SOUNDS,sounds/set.toml))
#   main.o: $(SOUNDS_OUTPUTS)
#
# defines SOUNDS_OUTPUTS (every file the set's build writes) and SOUNDS_STAMP
# (a file touched at every build), with the rules that build the set when it,
# a source or the tool changed. Only what changed is converted, and the bank
# and its indexes are rewritten only when their content changes, so that what
# includes bank.h is compiled again only then. The tool is $(ZOVIRAVA_CLI),
# zovirava-cli on the PATH unless set. Needs GNU make.

ZOVIRAVA_CLI ?= zovirava-cli

define zovirava_sound_set
$(1)_OUTPUTS := $$(shell $$(ZOVIRAVA_CLI) build $(2) --list-outputs)
$(1)_STAMP := $(2).stamp
$$($(1)_STAMP): $(2)
	$$(ZOVIRAVA_CLI) build -q $(2) --depfile $$@.d --stamp $$@
$$($(1)_OUTPUTS): $$($(1)_STAMP) ;
-include $$($(1)_STAMP).d
endef
