#pragma once

namespace sorenta {

// True when a server accepts connections on the port of 127.0.0.1.
bool LocalPortAnswers(int port);

}  // namespace sorenta
