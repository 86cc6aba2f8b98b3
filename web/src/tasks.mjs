// Letting the browser in between the steps of a long piece of work on the
// page's main thread, so that it draws and answers input meanwhile: no step
// should take more than a few tens of milliseconds.

// Resolves in a task of its own, after whatever the browser has waiting
// (input, a frame to draw). The scheduler's own yield where the browser has
// one; else a message to ourselves, which, unlike a timer, is not held back
// by the few milliseconds browsers add to nested timers.
export function nextTask() {
  if (globalThis.scheduler?.yield !== undefined) {
    return globalThis.scheduler.yield();
  }
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(undefined);
  });
}

// The time a step may run before it lets the browser in (nextTask).
export const stepMilliseconds = 12;
