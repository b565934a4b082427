#!/bin/sh
# Run by the door for a verified caller, with the words of the caller's name
# as its arguments. A real board would raise the caller's security level here;
# this example only records what it was given.
printf '%s verified: %s\n' "$(date '+%m-%d-%Y %H:%M:%S')" "$*" >> UPGRADE.LOG
