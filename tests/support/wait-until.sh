# Sourced by the shell tests: they wait for a state that can be seen (a
# window, a file, a picture that settled) rather than sleeping for a fixed
# time, which a busy machine outlasts.
#
#   wait_until SECONDS COMMAND [ARG...]
#       true as soon as COMMAND succeeds; false once SECONDS have passed
#   wait_steady SECONDS HOLD COMMAND [ARG...]
#       true once COMMAND has succeeded on every look for HOLD seconds in a
#       row; false once SECONDS have passed

wait_until() {
    local limit="$1"
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

wait_steady() {
    local limit="$1" hold="$2"
    shift 2
    local deadline=$((SECONDS + limit)) since=""
    while :; do
        if "$@"; then
            [ -n "$since" ] || since="$(date +%s%N)"
            [ $(($(date +%s%N) - since)) -ge $((hold * 1000000000)) ] && return 0
        else
            since=""
        fi
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
