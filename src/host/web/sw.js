// The page's service worker: it keeps a copy of the page's files so that the
// page, once loaded, also starts without a network.  Each file is asked of
// the network first, so a visitor online always gets the newest page, and
// the copy is refreshed on the way; the copy answers only when the network
// does not.  Models fetched for ?model=URL are kept the same way.
"use strict";

const CACHE = "korvantise";
const PAGE_FILES = ["./", "index.html", "korvantise.js", "korvantise.wasm", "manifest.webmanifest", "icon.svg"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(PAGE_FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

function fromCopy(request) {
  return caches.match(request, { ignoreSearch: request.mode === "navigate" }).then((kept) => {
    if (kept) return kept;
    return request.mode === "navigate" ? caches.match("./") : Response.error();
  });
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
        }
        return response;
      })
      .catch(() => fromCopy(request)));
});
