#!/bin/bash
# Writes the manual page PAGE as the Windows zip's text manual on standard
# output, with LF line ends: the page's Windows text (the windows register),
# 78 columns wide, without hyphenation, as one continuous page without the
# man page's header and footer lines, and without blank lines before or
# after it.
#
# an-old.tmac, the man macros, leaves the header and footer lines to the
# macros PT and BT "to be redefined"; they are emptied here, after the
# macros are loaded (through -m an-old, since -man would load them only at
# the page's .TH) and before the page.
#
# Usage: manual-text.sh PAGE
set -euo pipefail
page=$1
{ printf '.de1 PT\n..\n.de1 BT\n..\n'; cat "$page"; } |
    groff -m an-old -r windows=1 -rcR=1 -rHY=0 -rLL=78n -t -Tascii -P-c | col -bx |
    awk '/./ { for (; blank > 0; blank--) print ""; print; seen = 1; next } seen { blank++ }'
