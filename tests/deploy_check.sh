#!/usr/bin/env bash
# The cluster manifests pass the check as the API server would take them; copies of them with
# one small edit, and small manifests written here, fail it (or pass it) as a cluster refuses
# (or takes) them, and the check names what is wrong.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
check=$root/deploy/check-manifest
job=$root/deploy/job.yaml
merge=$root/deploy/merge-job.yaml
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
cases=0
# The key under which an object says what it asks for, named as the API's models name its type
# (V1JobSpec, V1PodSpec): the manifests written here and the paths the check names use it.
asks=$(printf '%s' V1PodSpec | sed 's/^V1Pod//' | tr '[:upper:]' '[:lower:]')

# row WHAT EXIT TEXT HOW ARG: checks a manifest, which HOW makes from ARG: `edit` runs the sed
# script ARG over job.yaml, `restricted` too but checks it with --restricted, `merge` over
# merge-job.yaml, `yaml` writes ARG as it stands, and `files` checks the files ARG names
# (none: the check's own default; --restricted first: at that level).
row() {
    local what=$1 code=$2 text=$3 how=$4 arg=$5 file=$work/case-$((++cases)).yaml source=
    local files=("$file")
    case $how in
        edit) source=$job ;;
        restricted) source=$job files=(--restricted "$file") ;;
        merge) source=$merge ;;
        yaml) printf '%s' "$arg" > "$file" ;;
        files) read -r -a files <<<"$arg" ;;
    esac
    if [ -n "$source" ]; then
        sed -e "$arg" "$source" > "$file"
        if cmp -s "$file" "$source"; then
            echo "FAIL: $what: the edit changed nothing"
            status=1
            return
        fi
    fi
    local output actual
    output=$("$check" "${files[@]}" 2>&1)
    actual=$?
    if [ "$actual" != "$code" ] || ! grep -qF -- "$text" <<<"$output"; then
        echo "FAIL: $what: exit $actual, expected $code and \"$text\":"
        echo "$output"
        status=1
    else
        echo "PASS: $what"
    fi
}

minimal_job="apiVersion: batch/v1
kind: Job
metadata:
  name: one
$asks:
  template:
    $asks:
      restartPolicy: Never
      containers: [{name: one, image: busybox}]
"

# The manifests as they are.
row "the manifests" 0 "passed: 4 objects" files ""
row "the load manifest" 0 "passed: 3 objects" files "$job"
row "the merge manifest" 0 "passed: 1 objects" files "$merge"
row "a small Job written here" 0 "passed: 1 objects" yaml "$minimal_job"

# Files that hold no object, or cannot be read.
row "an empty file" 1 "no Kubernetes object in it" yaml ""
row "comments only" 1 "no Kubernetes object in it" yaml $'# nothing\n---\n# nothing either\n'
row "not YAML" 1 "not YAML" yaml $'a: [b\n'
row "a missing file" 2 "cannot read $work/missing.yaml: no such file" files "$work/missing.yaml"
row "a missing file among good ones" 2 "cannot read $work/missing.yaml: no such file" files "$job $work/missing.yaml"
row "a folder" 2 "cannot read $work: it is a folder" files "$work"

# Group, version and kind.
row "a Job in apps/v1" 1 "apps/v1 has no kind Job (Job is batch/v1)" edit 's|apiVersion: batch/v1|apiVersion: apps/v1|'
row "an unknown kind" 1 "no kind Jobb in batch/v1" edit 's/^kind: Job$/kind: Jobb/'
row "a kind in lower case" 1 "no kind job in batch/v1" edit 's/^kind: Job$/kind: job/'
row "no apiVersion" 1 "not a Kubernetes object (no apiVersion and kind)" edit '/^apiVersion: batch\/v1$/d'

# Fields and types.
row "a misspelt field" 1 'unknown field: V1Container has no field "imagePullPolicyy"' edit 's/imagePullPolicy: IfNotPresent/imagePullPolicyy: IfNotPresent/'
row "a wrong type" 1 "Job.$asks.parallelism: string where the API takes a number" edit 's/parallelism: 10 /parallelism: "ten" /'
row "a wrong type deep inside" 1 "volumeMounts[0].mountPath: array where the API takes a string" edit 's/mountPath: \/config/mountPath: [\/config]/'
row "a fraction where an integer goes" 1 "Job.$asks.parallelism: 2.5 where the API takes an integer (int32)" edit 's/parallelism: 10 /parallelism: 2.5 /'
row "an integer below the least" 1 "Job.$asks.parallelism: -1 is less than 0" edit 's/parallelism: 10 /parallelism: -1 /'
row "an integer past int32" 1 "Job.$asks.completions: 4294967296 is out of the range of an int32" edit 's/completions: 10 /completions: 4294967296 /'
row "a port as a fraction" 1 "targetPort: 80.5 where the API takes an integer" yaml $'apiVersion: v1\nkind: Service\nmetadata: {name: web}\n'"$asks"$':\n  ports: [{port: 80, targetPort: 80.5}]\n'

# Required fields.
row "a Job without a template" 1 "Job.$asks.template: required: V1JobSpec needs \"template\"" yaml $'apiVersion: batch/v1\nkind: Job\nmetadata: {name: one}\n'"$asks"$': {completions: 1}\n'
row "a container without a name" 1 "Job.$asks.template.$asks.containers[0].name: required: V1Container needs \"name\"" edit 's/- name: vantrel$/- stdin: false/'
row "a container without an image" 1 'containers[0].image: required: a pod'"'"'s container needs "image"' edit '/- name: vantrel$/,/image:/{/image:/d}'
row "a pod without containers" 1 'required: V1PodSpec needs "containers"' yaml $'apiVersion: batch/v1\nkind: Job\nmetadata: {name: one}\n'"$asks"$':\n  template:\n    '"$asks"$': {restartPolicy: Never, containers: []}\n'
row "an object without a name" 1 'ConfigMap.metadata.name: required: an object needs "name"' yaml $'apiVersion: v1\nkind: ConfigMap\ndata: {a: b}\n'
row "a name in capitals" 1 '"vantrel-Load" is not a name the API takes' edit 's/name: vantrel-load$/name: vantrel-Load/'
row "an Indexed Job without completions" 1 'an Indexed Job needs "completions"' edit '/completions: 10 /d'
row "a claim without access modes" 1 "a claim needs at least one access mode" edit '/accessModes:/d'
row "a claim without its size" 1 "a claim needs its storage size" edit 's/storage: 1Gi/size: 1Gi/'
row "a downward API field without its path" 1 'required: V1ObjectFieldSelector needs "fieldPath"' edit 's/fieldRef: {fieldPath: metadata.uid}/fieldRef: {}/'

# Values the API takes from a list.
row "restartPolicy Always in a Job" 1 '"Always" where a Job takes Never or OnFailure' edit 's/restartPolicy: Never/restartPolicy: Always/'
row "no restartPolicy in a Job" 1 'missing (Always) where a Job takes Never or OnFailure' edit '/restartPolicy: Never/d'
row "restartPolicy OnFailure with podFailurePolicy" 1 "podFailurePolicy: needs the template's restartPolicy Never" edit 's/restartPolicy: Never/restartPolicy: OnFailure/'
row "a misspelt completionMode" 1 "Job.$asks.completionMode: \"Indexd\" is not one of NonIndexed, Indexed" edit 's/completionMode: Indexed/completionMode: Indexd/'
row "a misspelt imagePullPolicy" 1 '"ifNotPresent" is not one of Always, Never, IfNotPresent' edit 's/imagePullPolicy: IfNotPresent/imagePullPolicy: ifNotPresent/'
row "a policy left empty for the API's default" 0 "passed: 3 objects" edit 's/imagePullPolicy: IfNotPresent/imagePullPolicy: ""/'
row "a misspelt access mode" 1 'accessModes[0]: "ReadWriteMani" is not one of' edit 's/"ReadWriteMany"/"ReadWriteMani"/'
row "a misspelt emptyDir medium" 1 'medium: "memory" is not one of' edit 's/medium: Memory/medium: memory/'
row "a misspelt pod failure action" 1 'action: "Fail" is not one of FailJob, FailIndex, Ignore, Count' edit 's/action: FailJob/action: Fail/'
row "a misspelt spread rule" 1 'whenUnsatisfiable: "Schedule" is not one of DoNotSchedule, ScheduleAnyway' edit 's/whenUnsatisfiable: ScheduleAnyway/whenUnsatisfiable: Schedule/'
row "a pod field the downward API has not" 1 'fieldPath: "metadata.uuid" is not one of' edit 's/fieldPath: metadata.uid}/fieldPath: metadata.uuid}/'

# Quantities.
row "a CPU request as a number" 0 "passed: 3 objects" edit 's/cpu: "500m"/cpu: 1/'
row "a CPU request as a fraction" 0 "passed: 3 objects" edit 's/cpu: "500m"/cpu: 0.5/'
row "a size that is no quantity" 1 'requests.memory: "320MB" is not a quantity' edit 's/memory: "320Mi"/memory: "320MB"/'
row "a negative size" 1 'sizeLimit: "-1Gi" is negative' edit 's/sizeLimit: 256Mi/sizeLimit: -1Gi/'
row "a request above its limit" 1 'requests.memory: 1Gi is more than the limit 640Mi' edit 's/memory: "320Mi"/memory: 1Gi/'
row "a resource that is none" 1 'requests.cpuu: not a resource name' edit 's/cpu: "500m"/cpuu: "500m"/'

# Fields that go together.
row "backoffLimitPerIndex in a Job that is not Indexed" 1 "backoffLimitPerIndex: only an Indexed Job" edit 's/completionMode: Indexed/completionMode: NonIndexed/'
row "maxFailedIndexes above completions" 1 "maxFailedIndexes: 11 is more than completions (10)" edit 's/maxFailedIndexes: 10 /maxFailedIndexes: 11 /'
row "exit code 0 in a pod failure rule" 1 "0 cannot be matched with In" edit 's/values: \[2\]/values: [0, 2]/'
row "exit codes out of order" 1 "in ascending order, each once" edit 's/values: \[2\]/values: [3, 2]/'
row "a pod failure rule with two matches" 1 "exactly one of onExitCodes and onPodConditions" edit $'/onPodConditions: \\[{type: DisruptionTarget}\\]/a\\\n        onExitCodes: {operator: In, values: [1]}'
row "a mount of no volume" 1 'no volume "sitez" in the pod' edit 's/{name: sites, mountPath/{name: sitez, mountPath/'
row "a container name with capitals" 1 '"Vantrel" is not a container name' edit 's/- name: vantrel$/- name: Vantrel/'
row "the merge Job with restartPolicy Always" 1 '"Always" where a Job takes Never or OnFailure' merge 's/restartPolicy: Never/restartPolicy: Always/'
row "the merge Job's rule for a container it has not" 1 'containerName: "vantrel" names no container' merge 's/containerName: merge/containerName: vantrel/'

# The Pod Security level `restricted`, as far as the pods rely on it (--restricted): the
# manifests pass; each thing the level forbids fails, and is named. Without --restricted the
# API takes a root container.
row "the manifests at the restricted level" 0 "passed: 4 objects" files "--restricted $job $merge"
row "a root container without --restricted" 0 "passed: 3 objects" edit 's/^        runAsUser: 1000$/        runAsUser: 0/'
row "the pod's user root" 1 "template.$asks.securityContext.runAsUser: runs as root (0)" restricted 's/^        runAsUser: 1000$/        runAsUser: 0/'
row "a container run as root" 1 'containers[0].securityContext.runAsUser: runs as root (0)' restricted $'s/allowPrivilegeEscalation: false/allowPrivilegeEscalation: false\\\n            runAsUser: 0/'
row "a root init container, as the Job once had" 1 'initContainers[0].securityContext.runAsUser: runs as root (0)' restricted $'/^      containers:$/i\\\n      initContainers:\\\n        - {name: results-folder, image: localhost/vantrel:1.0, securityContext: {runAsUser: 0, allowPrivilegeEscalation: false, capabilities: {drop: [ALL]}}}'
row "runAsNonRoot left out" 1 'containers[0].securityContext.runAsNonRoot: not set (here or for the pod)' restricted '/runAsNonRoot: true/d'
row "runAsNonRoot false on the container" 1 'runAsNonRoot: false (here or for the pod)' restricted $'s/allowPrivilegeEscalation: false/allowPrivilegeEscalation: false\\\n            runAsNonRoot: false/'
row "privilege escalation allowed" 1 'allowPrivilegeEscalation: restricted needs false' restricted 's/allowPrivilegeEscalation: false/allowPrivilegeEscalation: true/'
row "privilege escalation left out" 1 'allowPrivilegeEscalation: restricted needs false' restricted '/allowPrivilegeEscalation: false/d'
row "capabilities kept" 1 'capabilities.drop: restricted needs ALL dropped' restricted 's/drop: \[ALL\]/drop: [NET_RAW]/'
row "a capability added" 1 'capabilities.add: SYS_ADMIN: restricted adds NET_BIND_SERVICE alone' restricted 's/drop: \[ALL\]}/drop: [ALL], add: [SYS_ADMIN]}/'
row "the one capability restricted adds" 0 "passed: 3 objects" restricted 's/drop: \[ALL\]}/drop: [ALL], add: [NET_BIND_SERVICE]}/'
row "seccomp Unconfined" 1 'securityContext.seccompProfile.type: "Unconfined" where restricted takes RuntimeDefault or Localhost' restricted 's/seccompProfile: {type: RuntimeDefault}/seccompProfile: {type: Unconfined}/'
row "no seccomp profile" 1 'seccompProfile: not set (here or for the pod)' restricted '/seccompProfile: {type: RuntimeDefault}/d'
row "a Localhost seccomp profile" 0 "passed: 3 objects" restricted 's|seccompProfile: {type: RuntimeDefault}|seccompProfile: {type: Localhost, localhostProfile: profiles/vantrel.json}|'
row "a node's folder as the results volume" 1 "volumes[1].hostPath: a node's folder: restricted forbids it" restricted 's|persistentVolumeClaim: {claimName: vantrel-results}|hostPath: {path: /srv/results}|'

exit $status
