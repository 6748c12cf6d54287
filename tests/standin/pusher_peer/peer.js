// A real Pusher client (pusher-js) against the stand-in's Pusher server. Prints one line per
// happening on stdout: "STATE <state>", "SUBSCRIBED", "EVENT <name> <data as JSON>".
// Usage: node peer.js <host> <port> <app key> <channel>
'use strict';

const Pusher = require('pusher-js');

const [host, port, key, channel] = process.argv.slice(2);
if (!host || !port || !key || !channel) {
  process.stderr.write('usage: node peer.js <host> <port> <app key> <channel>\n');
  process.exit(2);
}

const pusher = new Pusher(key, {
  cluster: 'standin',
  wsHost: host,
  wsPort: Number(port),
  forceTLS: false,
  enabledTransports: ['ws'],
  disableStats: true,
  // A missing pong would end the connection quickly.
  pongTimeout: 1000,
  unavailableTimeout: 2000,
});

const say = (line) => process.stdout.write(line + '\n');

pusher.connection.bind('state_change', (states) => say('STATE ' + states.current));
const subscription = pusher.subscribe(channel);
subscription.bind('pusher:subscription_succeeded', () => say('SUBSCRIBED'));
subscription.bind_global((name, data) => {
  if (!name.startsWith('pusher:')) say('EVENT ' + name + ' ' + JSON.stringify(data));
});

process.stdin.on('end', () => {
  pusher.disconnect();
  process.exit(0);
});
process.stdin.resume();
