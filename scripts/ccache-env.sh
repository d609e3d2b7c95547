# Sourced by the build scripts: ccache keyed on paths relative to the checkout, so that a clone
# in another folder hits the cache. Headers changed while a compile runs are not trusted (no
# include_file_mtime/ctime sloppiness): an object built from the old text must never be stored
# under the new text's key, where a later build of the new text would take it.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true CCACHE_SLOPPINESS=pch_defines,time_macros
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
