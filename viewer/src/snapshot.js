// The picture for Save PNG: the canvas rendered again at a higher pixel ratio, with the page's text drawn
// over it where the page shows it (title, legend and its keys, the labels on the solid).

function visible(el) {
  return !el.hidden && getComputedStyle(el).display !== 'none' && getComputedStyle(el).visibility !== 'hidden';
}

function font(cs, k) {
  return `${cs.fontStyle} ${cs.fontWeight} ${parseFloat(cs.fontSize) * k}px ${cs.fontFamily}`;
}

// Draws the element's boxes, swatches, canvases and text into g, k image pixels per CSS pixel.
function paint(g, el, k, halo) {
  const cs = getComputedStyle(el);
  const r = el.getBoundingClientRect();
  const bg = cs.backgroundColor;
  if (bg && bg !== 'transparent' && !/rgba\(.*, 0\)$/.test(bg)) {
    g.fillStyle = bg;
    g.beginPath();
    g.roundRect(r.left * k, r.top * k, r.width * k, r.height * k, parseFloat(cs.borderTopLeftRadius) * k || 0);
    g.fill();
    if (parseFloat(cs.borderTopWidth) > 0) {
      g.strokeStyle = cs.borderTopColor;
      g.lineWidth = parseFloat(cs.borderTopWidth) * k;
      g.stroke();
    }
  }
  if (el instanceof HTMLCanvasElement) {
    g.drawImage(el, r.left * k, r.top * k, r.width * k, r.height * k);
    return;
  }
  if (el instanceof HTMLSelectElement) {
    const option = el.selectedOptions[0];
    text(g, option ? option.textContent : '', r.left + 4, r.top + r.height / 2, cs, k, false);
    return;
  }
  for (const node of el.childNodes) {
    if (node.nodeType === Node.ELEMENT_NODE) {
      if (visible(node)) paint(g, node, k, halo);
    } else if (node.nodeType === Node.TEXT_NODE && node.textContent.trim()) {
      const range = document.createRange();
      range.selectNodeContents(node);
      const t = range.getBoundingClientRect();
      text(g, node.textContent.trim(), t.left, t.top + t.height / 2, cs, k, halo);
    }
  }
}

function text(g, s, x, y, cs, k, halo) {
  g.font = font(cs, k);
  g.textBaseline = 'middle';
  if (halo) {
    g.strokeStyle = 'rgba(255, 255, 255, 0.9)';
    g.lineWidth = 3 * k;
    g.lineJoin = 'round';
    g.strokeText(s, x * k, y * k);
  }
  g.globalAlpha = Number(cs.opacity) || 1;
  g.fillStyle = cs.color;
  g.fillText(s, x * k, y * k);
  g.globalAlpha = 1;
}

// canvas: the WebGL canvas just drawn at k image pixels per CSS pixel; overlays: [element, halo] in
// drawing order. Returns the composed 2D canvas.
export function compose(canvas, k, overlays) {
  const out = document.createElement('canvas');
  out.width = canvas.width;
  out.height = canvas.height;
  const g = out.getContext('2d');
  g.drawImage(canvas, 0, 0);
  for (const [el, halo] of overlays) if (el && visible(el)) paint(g, el, k, halo);
  return out;
}
