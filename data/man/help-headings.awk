# The headings help2man turns into sections, added to a program's --help
# (cmake/install.cmake runs it between the two): OPTIONS before the first
# option, and sections of their own for the keys and mouse and for the
# script verbs.  A --help without such lines, or with the headings of its
# own, passes unchanged.
/^Options:/ { options = 1 }
/^\*/ { keys = verbs = 1 }
!options && /^  --/ { print "Options:"; options = 1 }
!keys && /^Keys/ { print "*Keys and mouse*"; print ""; keys = 1 }
!verbs && /^Script verbs/ { print "*Scripts*"; print ""; verbs = 1 }
{ print }
