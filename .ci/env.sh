# Sourced by .ci/run, by each step (so that a step run alone behaves as under
# .ci/run) and by setup.sh: the one place the parallelism and the driver's
# threads are chosen. JOBS is every build's, test run's and side-by-side
# run's job count; a machine's own core count unless the caller set it.
# llvmpipe's threads per context: two, so that JOBS programs side by side
# use about JOBS cores.
: "${JOBS:=$(nproc)}"
: "${LP_NUM_THREADS:=2}"
export JOBS LP_NUM_THREADS
