# What deploy/build-image and deploy/run-local share for rootless podman (sourced, not run).

# rootless_check NAME: as a user other than root, refuses (exit 2, the reason on standard error)
# when podman cannot run containers for that user: no sub-UID or sub-GID range in /etc/subuid
# and /etc/subgid, or no newuidmap/newgidmap (Debian's uidmap) or slirp4netns, which only root
# can install. As root, does nothing.
rootless_check() {
    local name=$1 user missing=() file
    [ "$(id -u)" -ne 0 ] || return 0
    user=$(id -un)
    for file in /etc/subuid /etc/subgid; do
        grep -qE "^($user|$(id -u)):" "$file" 2>/dev/null || missing+=("$file")
    done
    if ((${#missing[@]})); then
        echo "$name: rootless podman needs a range of sub-IDs for $user in ${missing[*]};" \
             "as root: usermod --add-subuids 200000-265535 --add-subgids 200000-265535 $user" >&2
        exit 2
    fi
    local packages=()
    command -v newuidmap >/dev/null && command -v newgidmap >/dev/null || packages+=(uidmap)
    command -v slirp4netns >/dev/null || packages+=(slirp4netns)
    if ((${#packages[@]})); then
        echo "$name: rootless podman needs ${packages[*]} (uidmap maps the sub-IDs, slirp4netns" \
             "gives a container its network); as root: apt-get install --no-install-recommends" \
             "${packages[*]}" >&2
        exit 2
    fi
    if ! [ -r /dev/net/tun ] || ! [ -w /dev/net/tun ]; then
        echo "$name: note: /dev/net/tun is not open to $user here, so a rootless container" \
             "gets a network only with --network=host (which the copies use) or none" >&2
    fi
}

# as_owner COMMAND...: runs COMMAND where files that a container's user made can be read,
# moved and removed. Rootless, such files belong to one of the user's sub-UIDs (":U" gives a
# folder to the program's user, uid 1000 in the container), which the user reaches only in
# podman's user namespace; as root, COMMAND runs as it is.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        podman unshare "$@"
    fi
}
