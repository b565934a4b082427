#!/bin/sh
# Run by the door for a caller who has just been verified, in the node's
# directory, as
#
#     Upgrade.bat WORD1 WORD2 ...
#
# with one argument for each word of the caller's name as the drop file gives
# it: "JOHN Q PUBLIC" gives $1=JOHN, $2=Q, $3=PUBLIC ("$*" is the whole name).
# No word ever passes through a shell command line, so quote "$1" as usual
# and the name is only text.
#
# The door runs this file under the interpreter its first line names (here
# /bin/sh; #!/bin/bash or #!/usr/bin/env python3 work as well), whether or
# not its execute bit is set; a file without a "#!" line runs under /bin/sh.
# Its standard input is /dev/null and its output goes to the door's standard
# error (nowhere when that is the caller's line). It has 60 seconds, and 10
# more once the caller has hung up; then it is stopped.
#
# The exit status: 0 when the caller's access has been raised. Any other
# status is written to the activity log, QORLOG.<node>, as
#
#     UPGRADE.BAT ended with exit status N
#
# The caller is verified all the same and the number stays in QORUSED.DAT:
# look in the log and raise the caller's access by hand.
#
# A real board raises the caller's security level here with its own user
# editor; this example only records what it was given.
printf '%s verified: %s\n' "$(date '+%m-%d-%Y %H:%M:%S')" "$*" >> UPGRADE.LOG
