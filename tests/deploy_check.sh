#!/usr/bin/env bash
# The cluster manifest passes the check against Kubernetes' API models; copies of it with a
# misspelt field, or a value of the wrong type, fail it and name what is wrong.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
check=$root/deploy/check-manifest
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
expect() { # expect WHAT CODE TEXT FILE
    local output code
    output=$("$check" "$4" 2>&1)
    code=$?
    if [ "$code" != "$2" ] || ! grep -qF -- "$3" <<<"$output"; then
        echo "FAIL: $1: exit $code, expected $2 and \"$3\":"
        echo "$output"
        status=1
    else
        echo "PASS: $1"
    fi
}
expect "the manifest" 0 "passed: 3 objects" "$root/deploy/job.yaml"
sed 's/imagePullPolicy: IfNotPresent/imagePullPolicyy: IfNotPresent/' "$root/deploy/job.yaml" > "$work/misspelt.yaml"
expect "a misspelt field" 1 'unknown field: V1Container has no field "imagePullPolicyy"' "$work/misspelt.yaml"
sed 's/parallelism: 10 /parallelism: "ten" /' "$root/deploy/job.yaml" > "$work/wrong-type.yaml"
expect "a wrong type" 1 "parallelism: string where the API takes a number" "$work/wrong-type.yaml"
sed 's/mountPath: \/config/mountPath: [\/config]/' "$root/deploy/job.yaml" > "$work/deep.yaml"
expect "a wrong type deep inside" 1 "volumeMounts[0].mountPath: array where the API takes a string" "$work/deep.yaml"
exit $status
