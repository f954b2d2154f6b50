const kReconnectDelayMs = 1200;

/** The messages that answer a request for good. A "status" only tells how it is going. */
const kFinalReplies = new Set(["result", "error", "completion_response"]);

/** The websocket to the server that this page came from. It keeps reconnecting for as long as the page is open. */
export class Connection {
  #socket;
  #listener;
  #pending = new Map();
  #lastRequestId = 0;

  /** The listener has `onOpen()`, `onClose()` and `onMessage(message)`, for all but the final replies. */
  constructor(listener) {
    this.#listener = listener;
    this.#connect();
  }

  get isOpen() {
    return this.#socket.readyState === WebSocket.OPEN;
  }

  /** Resolves with the final reply, which is an "error" when there is no connection to carry it. */
  request(type, fields = {}) {
    if (!this.isOpen) return Promise.resolve(failure("VORN is not connected, so nothing was sent"));
    const requestId = String(++this.#lastRequestId);
    this.#socket.send(JSON.stringify({ type, requestId, ...fields }));
    return new Promise((resolve) => this.#pending.set(requestId, resolve));
  }

  #connect() {
    this.#socket = new WebSocket(`${location.protocol === "https:" ? "wss" : "ws"}://${location.host}/`);
    this.#socket.onopen = () => {
      this.#socket.send(JSON.stringify({ type: "hello", protocolVersion: "1", client: "vorn-web" }));
      this.#listener.onOpen();
    };
    this.#socket.onmessage = ({ data }) => this.#receive(JSON.parse(data));
    this.#socket.onclose = () => {
      for (const resolve of this.#pending.values()) resolve(failure("the connection ended before VORN answered"));
      this.#pending.clear();
      this.#listener.onClose();
      setTimeout(() => this.#connect(), kReconnectDelayMs);
    };
  }

  #receive(message) {
    const resolve = kFinalReplies.has(message.type) && this.#pending.get(message.requestId);
    if (!resolve) return this.#listener.onMessage(message);
    this.#pending.delete(message.requestId);
    resolve(message);
  }
}

function failure(message) {
  return { type: "error", ok: false, message };
}
