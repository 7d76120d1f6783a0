# Sourced by bench/web_pass.sh (the tests serve the site themselves, with
# faults: site_server.js): serve_page DIR serves DIR on a
# free port of 127.0.0.1, sets $port once it answers, and stops the server when
# the calling script exits.
serve_page() {
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    python3 -m http.server "$port" --bind 127.0.0.1 --directory "$1" >/dev/null 2>&1 &
    local server=$!
    trap "kill $server 2>/dev/null" EXIT
    for _ in $(seq 1 50); do
        python3 -c "import socket; socket.create_connection(('127.0.0.1', $port)).close()" 2>/dev/null && return
        sleep 0.1
    done
}
