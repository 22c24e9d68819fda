"""Prints where Python packages go under an install prefix, relative to it.

The interpreter's own package folders that lie under the prefix win (Debian's dist-packages
under /usr and /usr/local, the user's site-packages under ~/.local); any other prefix gets
the standard lib/pythonX.Y/site-packages.
"""
import os
import site
import sys
import sysconfig

prefix = os.path.realpath(os.path.expanduser(sys.argv[1]))
candidates = list(site.getsitepackages()) + [site.getusersitepackages()]
under = [os.path.relpath(os.path.realpath(f), prefix) for f in candidates
         if os.path.realpath(f).startswith(prefix + os.sep)]
if under:
    # The nearest one: under /usr that is lib/python3/dist-packages, not /usr/local's.
    print(min(under, key=lambda rel: rel.count(os.sep)))
    sys.exit(0)
scheme = "posix_prefix" if "posix_prefix" in sysconfig.get_scheme_names() else None
path = sysconfig.get_path("platlib", scheme, vars={"base": prefix, "platbase": prefix})
print(os.path.relpath(path, prefix))
