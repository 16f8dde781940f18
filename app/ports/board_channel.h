#pragma once
// The two ways to the board as the workflows see them. The program and
// r57cli use the board library (LAN) and the USB channel; tests use fakes.
// Results keep the system's integers: LAN 0 success, -1 no board or no
// connection, -3 socket layer; USB 0 served, 1 time-out, 2 busy, 3 too long
// and 0/256/257 for responses.
#include "ports/board_result.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace r57::ports {

// The largest image the LAN channel receives before it gives up on the
// reception (EFBIG): more than any image the program loads.
inline constexpr long long kLanImageLimitBytes = 512LL * 1024 * 1024;

// A board's state as it reports it; a board may send a number not named here.
enum class BoardState : int { Idle = 0, Working = 1, SeeDetail = 2, Busy = 3 };
// What a board in BoardState::SeeDetail says more.
enum class BoardDetail : int { NoDetail = 0, PasswordWanted = 1, Failure = 2 };
// A board's acknowledge of a feed or capture command that it takes.
inline constexpr int kBoardAccepted = 6;

struct BoardStatus {
    BoardState state = BoardState::Idle; // Idle also once a scan has finished
    BoardDetail detail = BoardDetail::NoDetail;
    int flag6 = 0;
    int flag7 = 0;
    int progress = 0; // percent, signed

    bool wantsPassword() const {
        return state == BoardState::SeeDetail && detail == BoardDetail::PasswordWanted;
    }
    bool failed() const { return state == BoardState::SeeDetail && detail == BoardDetail::Failure; }
    // Scanning, or busy with another PC's command.
    bool occupied() const { return state == BoardState::Working || state == BoardState::Busy; }
};

// The eight arguments of the LAN capture call. The capture handler and its
// thread own the block together; the thread reads everything but the
// acknowledge, which the library writes (atomically) while the call blocks.
struct CaptureThreadParams {
    std::string address;
    int localPort = 0;
    int password = 0;
    std::string folder; // ends in "/"
    int folderCapacity = 0;
    std::array<char, 32> fileName{};
    int fileNameCapacity = 32;
    alignas(std::atomic_ref<int>::required_alignment) int ack = 0;
    // errno behind a failed reception's file (0 when it was not the file);
    // written by the thread, read once the call has returned.
    int systemError = 0;

    // The acknowledge as the GUI thread reads it while the call still runs.
    int acknowledge() { return std::atomic_ref<int>(ack).load(std::memory_order_acquire); }
};

class LanBoardChannel {
public:
    virtual ~LanBoardChannel() = default;
    virtual int GetBoardExistance(const std::string &address) = 0;
    // status is written only with result 0.
    virtual int GetBoardStatus(const std::string &address, int port, int password,
                               BoardStatus &status) = 0;
    virtual int GetBoardInfo(const std::string &address, int port, int password,
                             std::array<int, 4> &values) = 0;
    // model is written only when the board gave a name.
    virtual int GetBoardType(const std::string &address, int port, std::string &model) = 0;
    virtual int MakeBoardShowPassword(const std::string &address, int port) = 0;
    virtual int MakeBoardFeed(const std::string &address, int port, int password, int &ack) = 0;
    virtual int MakeBoardCancel(const std::string &address, int port, int password) = 0;
    // Blocks until the image has arrived or the reception is abandoned: runs
    // on the capture thread. 0 the file is complete; -1 no connection; -3
    // the reception failed or was abandoned.
    virtual int MakeBoardCapture(CaptureThreadParams &params) = 0;
    // Abandons a capture on localPort; any thread. The number abandoned.
    virtual int AbortBoardCapture(int localPort) = 0;
};

class UsbBoardChannel {
public:
    virtual ~UsbBoardChannel() = default;
    // root gets the drive's root path, ending in '/'.
    virtual bool FindBoardDrive(std::string &root) = 0;
    virtual bool CheckBoardDrive() = 0;
    virtual bool GetBoardDriveLetter(std::string &root) = 0;
    virtual bool DeleteCommandFile(const std::string &root) = 0;
    virtual bool DeleteResultFile(const std::string &root) = 0;
    virtual bool DeleteProgressFile(const std::string &root) = 0;
    virtual bool StartCommunicationThread() = 0;
    virtual bool StopCommunicationThread() = 0;
    virtual int SendBoardCommand(std::uint8_t command, int timeoutMs, bool wait) = 0;
    virtual int ReadBoardResponse() = 0;
    virtual UsbResultRecord GetBoardResult() = 0;
    virtual int GetBoardProgress() = 0;
    // Reads the first sector of the board's volume; the bytes are not used.
    virtual void ReadBoardVolumeStart() = 0;
};

} // namespace r57::ports
