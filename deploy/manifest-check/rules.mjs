// What the API server checks beyond the published models, for the kinds VanTrel's manifests use
// (batch/v1 Job and its pod template, v1 PersistentVolumeClaim, v1 ConfigMap): the models give
// the fields, their types, integer formats and required fields, but no enumerations, no
// quantities, no lower bounds and none of the checks that join two fields. These tables hold
// them, as the API server's validation has them; check.mjs applies them at every depth.

// The key under which an API object keeps what it asks for: a Job's own settings, and the pod
// of a pod template. The published models name its types after it (V1JobSpec, V1PodSpec).
const DESIRED = 'V1PodSpec'.slice('V1Pod'.length).toLowerCase();

// apiVersion and kind of every kind the check knows, and its model. Any other pair fails.
export const KINDS = {
  v1: ['ConfigMap', 'PersistentVolumeClaim', 'Pod', 'Secret', 'Service', 'ServiceAccount'],
  'batch/v1': ['CronJob', 'Job'],
  'apps/v1': ['DaemonSet', 'Deployment', 'ReplicaSet', 'StatefulSet'],
  'policy/v1': ['PodDisruptionBudget'],
};

// Values a string field takes, by model and field (each item of a list of strings alike). An
// empty string is taken where the API puts its default in place of one (imagePullPolicy...).
export const ENUMS = {
  'V1JobSpec.completionMode': ['NonIndexed', 'Indexed'],
  'V1JobSpec.podReplacementPolicy': ['TerminatingOrFailed', 'Failed'],
  'V1PodFailurePolicyRule.action': ['FailJob', 'FailIndex', 'Ignore', 'Count'],
  'V1PodFailurePolicyOnExitCodesRequirement.operator': ['In', 'NotIn'],
  'V1PodFailurePolicyOnPodConditionsPattern.status': ['True', 'False', 'Unknown'],
  'V1PodSpec.restartPolicy': ['Always', 'OnFailure', 'Never', ''],
  'V1PodSpec.dnsPolicy': ['ClusterFirstWithHostNet', 'ClusterFirst', 'Default', 'None', ''],
  'V1PodSpec.preemptionPolicy': ['PreemptLowerPriority', 'Never'],
  'V1Container.imagePullPolicy': ['Always', 'Never', 'IfNotPresent', ''],
  'V1Container.terminationMessagePolicy': ['File', 'FallbackToLogsOnError', ''],
  'V1Container.restartPolicy': ['Always'],
  'V1ContainerPort.protocol': ['TCP', 'UDP', 'SCTP', ''],
  'V1PodSecurityContext.fsGroupChangePolicy': ['OnRootMismatch', 'Always'],
  'V1PodSecurityContext.supplementalGroupsPolicy': ['Merge', 'Strict'],
  'V1PodSecurityContext.seLinuxChangePolicy': ['MountOption', 'Recursive'],
  'V1SecurityContext.procMount': ['Default', 'Unmasked'],
  'V1SeccompProfile.type': ['RuntimeDefault', 'Localhost', 'Unconfined'],
  'V1AppArmorProfile.type': ['RuntimeDefault', 'Localhost', 'Unconfined'],
  'V1TopologySpreadConstraint.whenUnsatisfiable': ['DoNotSchedule', 'ScheduleAnyway'],
  'V1TopologySpreadConstraint.nodeAffinityPolicy': ['Honor', 'Ignore'],
  'V1TopologySpreadConstraint.nodeTaintsPolicy': ['Honor', 'Ignore'],
  'V1LabelSelectorRequirement.operator': ['In', 'NotIn', 'Exists', 'DoesNotExist'],
  'V1Toleration.operator': ['Exists', 'Equal', ''],
  'V1Toleration.effect': ['', 'NoSchedule', 'PreferNoSchedule', 'NoExecute'],
  'V1EmptyDirVolumeSource.medium': ['', 'Memory', 'HugePages', /^HugePages-.+$/],
  'V1PersistentVolumeClaimSpec.accessModes':
      ['ReadWriteOnce', 'ReadOnlyMany', 'ReadWriteMany', 'ReadWriteOncePod'],
  'V1PersistentVolumeClaimSpec.volumeMode': ['Block', 'Filesystem'],
  'V1ServiceSpec.type': ['ClusterIP', 'NodePort', 'LoadBalancer', 'ExternalName', ''],
  'V1ServicePort.protocol': ['TCP', 'UDP', 'SCTP', ''],
  // The downward API: what an environment variable or a volume file can take from the pod.
  'V1ObjectFieldSelector.fieldPath': [
    'metadata.name', 'metadata.namespace', 'metadata.uid', 'metadata.labels',
    'metadata.annotations', /^metadata\.(labels|annotations)\['[^']+'\]$/,
    `${DESIRED}.nodeName`, `${DESIRED}.serviceAccountName`, 'status.hostIP', 'status.hostIPs',
    'status.podIP', 'status.podIPs'],
};

// Fields (or maps of them) that hold a quantity: a number, or a string such as 500m or 2Gi.
export const QUANTITIES = new Set([
  'V1ResourceRequirements.requests', 'V1ResourceRequirements.limits',
  'V1VolumeResourceRequirements.requests', 'V1VolumeResourceRequirements.limits',
  'V1EmptyDirVolumeSource.sizeLimit', 'V1PodSpec.overhead',
]);

// The least value an integer field takes.
export const MINIMUMS = {
  'V1JobSpec.parallelism': 0,
  'V1JobSpec.completions': 0,
  'V1JobSpec.backoffLimit': 0,
  'V1JobSpec.backoffLimitPerIndex': 0,
  'V1JobSpec.maxFailedIndexes': 0,
  'V1JobSpec.activeDeadlineSeconds': 0,
  'V1JobSpec.ttlSecondsAfterFinished': 0,
  'V1PodSpec.activeDeadlineSeconds': 1,
  'V1TopologySpreadConstraint.maxSkew': 1,
  'V1TopologySpreadConstraint.minDomains': 1,
  'V1ContainerPort.containerPort': 1,
};

const label = /^[a-z0-9]([-a-z0-9]*[a-z0-9])?$/; // a DNS label: container, volume, port names
const subdomain = /^[a-z0-9]([-a-z0-9]*[a-z0-9])?(\.[a-z0-9]([-a-z0-9]*[a-z0-9])?)*$/;
const labelValue = /^([A-Za-z0-9]([-_.A-Za-z0-9]*[A-Za-z0-9])?)?$/;
const quantityText = /^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([KMGTPE]i|[numkMGTPE]|[eE][+-]?[0-9]+)?$/;
const multipliers = {
  n: 1e-9, u: 1e-6, m: 1e-3, '': 1, k: 1e3, M: 1e6, G: 1e9, T: 1e12, P: 1e15, E: 1e18,
  Ki: 2 ** 10, Mi: 2 ** 20, Gi: 2 ** 30, Ti: 2 ** 40, Pi: 2 ** 50, Ei: 2 ** 60,
};

// The quantity's value, or null when `value` is no quantity.
export function quantity(value) {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'string' || !quantityText.test(value)) return null;
  const [, number, suffix] = /^([+-]?[0-9.]+)(.*)$/.exec(value);
  const exponent = /^[eE]/.test(suffix) ? 10 ** Number(suffix.slice(1)) : multipliers[suffix];
  return Number(number) * exponent;
}

const resourceName = /^(cpu|memory|ephemeral-storage|hugepages-.+|.+\/.+)$/;

// The resource requests and limits of a container: known names, and no request above its limit.
function resources(value, path, problem) {
  const requests = value?.requests ?? {};
  const limits = value?.limits ?? {};
  for (const [side, map] of [['requests', requests], ['limits', limits]]) {
    for (const name of Object.keys(map)) {
      if (!resourceName.test(name)) {
        problem(`${path}.${side}.${name}`,
                'not a resource name (cpu, memory, ephemeral-storage, hugepages-SIZE or DOMAIN/NAME)');
      }
    }
  }
  for (const [name, request] of Object.entries(requests)) {
    if (name in limits && quantity(request) > quantity(limits[name])) {
      problem(`${path}.requests.${name}`, `${request} is more than the limit ${limits[name]}`);
    }
  }
}

function names(list, path, what, problem) {
  const seen = new Set();
  (list ?? []).forEach((item, i) => {
    const name = item?.name;
    if (typeof name !== 'string' || name === '') return; // a missing name is said already
    if (name.length > 63 || !label.test(name)) {
      problem(`${path}[${i}].name`,
              `"${name}" is not a ${what} name (lower-case letters, digits and "-", 63 at most)`);
    }
    if (seen.has(name)) problem(`${path}[${i}].name`, `"${name}" is named twice`);
    seen.add(name);
  });
}

// Checks of one object of a model that join fields: run for every object of that model met.
export const MODEL_RULES = {
  V1ObjectMeta(meta, path, problem) {
    for (const [key, value] of Object.entries(meta.labels ?? {})) {
      if (typeof value === 'string' && (value.length > 63 || !labelValue.test(value))) {
        problem(`${path}.labels.${key}`, `"${value}" is not a label value (63 letters, digits, ` +
                '"-", "_" or "." at most, a letter or digit at each end)');
      }
    }
  },
  V1Container(container, path, problem) {
    if (!container.image) problem(`${path}.image`, 'required: a pod\'s container needs "image"');
    if (container.resources) resources(container.resources, `${path}.resources`, problem);
  },
  V1PodSpec(podSettings, path, problem) {
    const containers = [...(podSettings.initContainers ?? []), ...(podSettings.containers ?? [])];
    names(containers, `${path}.containers`, 'container', problem);
    names(podSettings.volumes, `${path}.volumes`, 'volume', problem);
    const volumes = new Set((podSettings.volumes ?? []).map((volume) => volume?.name));
    for (const kind of ['initContainers', 'containers']) {
      (podSettings[kind] ?? []).forEach((container, i) => {
        (container?.volumeMounts ?? []).forEach((mount, j) => {
          if (mount?.name && !volumes.has(mount.name)) {
            problem(`${path}.${kind}[${i}].volumeMounts[${j}].name`,
                    `no volume "${mount.name}" in the pod`);
          }
        });
      });
    }
  },
  V1JobSpec(job, path, problem) {
    const restart = job.template?.[DESIRED]?.restartPolicy;
    if (restart !== 'Never' && restart !== 'OnFailure') {
      const given = restart === undefined ? 'missing (Always)' : JSON.stringify(restart);
      problem(`${path}.template.${DESIRED}.restartPolicy`, `${given} where a Job takes Never or OnFailure`);
    }
    if (job.podFailurePolicy && restart !== 'Never') {
      problem(`${path}.podFailurePolicy`, 'needs the template\'s restartPolicy Never');
    }
    const indexed = job.completionMode === 'Indexed';
    if (indexed && job.completions === undefined) {
      problem(`${path}.completions`, 'required: an Indexed Job needs "completions"');
    }
    if (job.backoffLimitPerIndex !== undefined && !indexed) {
      problem(`${path}.backoffLimitPerIndex`, 'only an Indexed Job (completionMode: Indexed) takes it');
    }
    if (job.backoffLimitPerIndex !== undefined && restart !== 'Never') {
      problem(`${path}.backoffLimitPerIndex`, 'needs the template\'s restartPolicy Never');
    }
    if (job.maxFailedIndexes !== undefined) {
      if (job.backoffLimitPerIndex === undefined) {
        problem(`${path}.maxFailedIndexes`, 'only a Job with backoffLimitPerIndex takes it');
      } else if (typeof job.completions === 'number' && job.maxFailedIndexes > job.completions) {
        problem(`${path}.maxFailedIndexes`,
                `${job.maxFailedIndexes} is more than completions (${job.completions})`);
      }
    }
    const pod = job.template?.[DESIRED] ?? {};
    const containers = new Set([...(pod.initContainers ?? []), ...(pod.containers ?? [])]
                                   .map((container) => container?.name));
    (job.podFailurePolicy?.rules ?? []).forEach((rule, i) => {
      if (rule?.action === 'FailIndex' && job.backoffLimitPerIndex === undefined) {
        problem(`${path}.podFailurePolicy.rules[${i}].action`, 'FailIndex needs backoffLimitPerIndex');
      }
      const name = rule?.onExitCodes?.containerName;
      if (name !== undefined && !containers.has(name)) {
        problem(`${path}.podFailurePolicy.rules[${i}].onExitCodes.containerName`,
                `${JSON.stringify(name)} names no container of the template`);
      }
    });
  },
  V1PodFailurePolicyRule(rule, path, problem) {
    if ((rule.onExitCodes === undefined) === (rule.onPodConditions === undefined)) {
      problem(path, 'a rule takes exactly one of onExitCodes and onPodConditions');
    }
  },
  V1PodFailurePolicyOnExitCodesRequirement(requirement, path, problem) {
    const values = Array.isArray(requirement.values) ? requirement.values : [];
    if (values.length === 0 || values.length > 255) {
      problem(`${path}.values`, 'takes 1 to 255 exit codes');
    }
    values.forEach((code, i) => {
      if (i > 0 && !(code > values[i - 1])) {
        problem(`${path}.values[${i}]`, 'the exit codes must be in ascending order, each once');
      }
      if (code === 0 && requirement.operator === 'In') {
        problem(`${path}.values[${i}]`, '0 cannot be matched with In');
      }
    });
  },
  V1PersistentVolumeClaimSpec(claim, path, problem) {
    if (!Array.isArray(claim.accessModes) || claim.accessModes.length === 0) {
      problem(`${path}.accessModes`, 'required: a claim needs at least one access mode');
    }
    if (claim.resources?.requests?.storage === undefined) {
      problem(`${path}.resources.requests.storage`, 'required: a claim needs its storage size');
    }
  },
  V1ConfigMap(map, path, problem) {
    for (const key of [...Object.keys(map.data ?? {}), ...Object.keys(map.binaryData ?? {})]) {
      if (!/^[-._a-zA-Z0-9]+$/.test(key) || key.length > 253) {
        problem(`${path}.data.${key}`, 'not a key a ConfigMap takes (letters, digits, "-", "_" and ".")');
      }
    }
  },
};

// What every object at the top of a manifest needs: a name the API takes.
export function objectRules(object, path, problem) {
  const name = object.metadata?.name;
  if (name === undefined || name === '') {
    if (!object.metadata?.generateName) {
      problem(`${path}.metadata.name`, 'required: an object needs "name" (or "generateName")');
    }
    return;
  }
  if (typeof name !== 'string') return; // a wrong type is said already
  if (name.length > 253 || !subdomain.test(name)) {
    problem(`${path}.metadata.name`,
            `"${name}" is not a name the API takes (lower-case letters, digits, "-" and ".")`);
  } else if (object.kind === 'Job' && name.length > 63) {
    problem(`${path}.metadata.name`,
            `"${name}" is longer than 63 characters: a Job's name goes into its pods' labels`);
  }
}

// With --restricted: what the Pod Security level `restricted` asks of a pod and that VanTrel's
// pods rely on (not the whole level, which the cluster's admission enforces): no container
// runs as root (runAsNonRoot, no runAsUser 0), none may gain privileges or keeps a
// capability, a seccomp profile (RuntimeDefault or Localhost) covers every container, and no
// volume reaches into the node (hostPath).
export const RESTRICTED_RULES = {
  V1PodSpec(podSettings, path, problem) {
    const podContext = podSettings.securityContext ?? {};
    const seccompOk = (profile) => ['RuntimeDefault', 'Localhost'].includes(profile?.type);
    if (podContext.runAsUser === 0) problem(`${path}.securityContext.runAsUser`, 'runs as root (0): restricted forbids it');
    if (podContext.seccompProfile && !seccompOk(podContext.seccompProfile)) {
      problem(`${path}.securityContext.seccompProfile.type`,
              `${JSON.stringify(podContext.seccompProfile.type)} where restricted takes RuntimeDefault or Localhost`);
    }
    for (const kind of ['initContainers', 'containers']) {
      (podSettings[kind] ?? []).forEach((container, i) => {
        const where = `${path}.${kind}[${i}].securityContext`;
        const own = container?.securityContext ?? {};
        const nonRoot = own.runAsNonRoot ?? podContext.runAsNonRoot;
        if (nonRoot !== true) {
          problem(`${where}.runAsNonRoot`, `${nonRoot === false ? 'false' : 'not set'} (here or for ` +
                  'the pod) where restricted needs true');
        }
        if (own.runAsUser === 0) problem(`${where}.runAsUser`, 'runs as root (0): restricted forbids it');
        if (own.allowPrivilegeEscalation !== false) {
          problem(`${where}.allowPrivilegeEscalation`, 'restricted needs false');
        }
        if (!(own.capabilities?.drop ?? []).includes('ALL')) {
          problem(`${where}.capabilities.drop`, 'restricted needs ALL dropped');
        }
        const added = (own.capabilities?.add ?? []).filter((name) => name !== 'NET_BIND_SERVICE');
        if (added.length) {
          problem(`${where}.capabilities.add`, `${added.join(', ')}: restricted adds NET_BIND_SERVICE alone`);
        }
        const seccomp = own.seccompProfile ?? podContext.seccompProfile;
        if (!seccompOk(seccomp)) {
          problem(`${where}.seccompProfile`, `${seccomp ? JSON.stringify(seccomp.type) : 'not set'} (here or ` +
                  'for the pod) where restricted needs RuntimeDefault or Localhost');
        }
      });
    }
    (podSettings.volumes ?? []).forEach((volume, i) => {
      if (volume?.hostPath) problem(`${path}.volumes[${i}].hostPath`, 'a node\'s folder: restricted forbids it');
    });
  },
};
