// Colour scales of the page: surface energy (w) on the facets, sites and coordination on the atoms.
import * as THREE from 'three';

// Viridis, sampled at ten stops: even in lightness, readable by the colour-blind and in grey print.
const VIRIDIS = ['#440154', '#482878', '#3e4989', '#31688e', '#26828e', '#1f9e89', '#35b779', '#6ece58',
  '#b5de2b', '#fde725'].map((c) => new THREE.Color(c));

// The scale's colour at t in [0, 1], as "#rrggbb".
export function viridis(t) {
  const x = Math.min(1, Math.max(0, Number.isFinite(t) ? t : 0.5)) * (VIRIDIS.length - 1);
  const i = Math.min(VIRIDIS.length - 2, Math.floor(x));
  return `#${VIRIDIS[i].clone().lerp(VIRIDIS[i + 1], x - i).getHexString()}`;
}

// w -> colour over [lo, hi]; one value only: the middle of the scale.
export function energyScale(ws) {
  const lo = Math.min(...ws);
  const hi = Math.max(...ws);
  return { lo, hi, colour: (w) => viridis(hi > lo ? (w - lo) / (hi - lo) : 0.5) };
}

// The atom sites, in the order of the data's site_kinds; a kind the page does not know gets grey.
export const SITE_COLOURS = { bulk: '#c3c7cd', facet: '#2f7fc1', edge: '#f0a020', corner: '#d62728', other: '#9467bd' };
export const SITE_NAMES = { other: 'other (step, kink)' };

// Coordination numbers, low (red) to full (blue).
const CN_RAMP = ['#b2182b', '#ef8a62', '#fddbc7', '#d1e5f0', '#67a9cf', '#2166ac'].map((c) => new THREE.Color(c));
export function cnColour(cn, lo, hi) {
  const t = hi > lo ? (cn - lo) / (hi - lo) : 1;
  const x = Math.min(1, Math.max(0, t)) * (CN_RAMP.length - 1);
  const i = Math.min(CN_RAMP.length - 2, Math.floor(x));
  return `#${CN_RAMP[i].clone().lerp(CN_RAMP[i + 1], x - i).getHexString()}`;
}
