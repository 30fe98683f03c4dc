// A first-family drive reached through the protocol library: opens the port,
// logs in, reads the drive's identification, keeps the addressed controller's
// bus address selected and closes itself when a transfer shows the link is gone.
#pragma once

#include "src/comm/connection.h"
#include "src/comm/zspdatatypes.h"
#include "src/comm/zsprm.h"
#include "src/comm/zspvalueids.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace ZSP {

class Connection : public ::Connection {
public:
    // The login every drive of the family expects. A protocol constant: never
    // written to a log, a console line, a message or a file.
    static const char* const kPassphrase;
    // Every TCP drive listens on this port, whatever the port text says.
    static constexpr int kTcpPort = 80;
    static constexpr int kDefaultBaudRate = 38400;
    static constexpr int kBluetoothSettleMs = 2000;
    // How often a flash page write (with its read-back) is made when it goes unanswered.
    static constexpr int kFlashWriteAttempts = 3;

    Connection();
    ~Connection() override;

    int Open() override;
    int Connect() override;
    int Close() override;
    int GetProgress() override { return 0; }

    void SelectTarget(int index) { m_targetIndex = index == 1 ? 1 : 0; }

    // The link standing now, numbered from 1 in the order the links were made;
    // 0 while there is none. A link that was lost and made again is another
    // one. Read on any thread.
    uint64_t PresentLink() const { return m_presentLink; }

    // What the selected controller's control tables held when they were last
    // read on the present link. A write that may take control forgets a
    // reading of nothing held, so that only a release may rely on it.
    void NoteHeldControl(bool holdsAnything);
    // The selected controller showed, on the present link, no control held,
    // and nothing was written since that may have given it some.
    bool HoldsNoControl() const;
    // The selected controller answered, on the present link, a release of
    // one control table without error: that table holds nothing now, until a
    // write that may give control. True once each of the tables given did.
    bool NoteReleaseTaken(uint16_t table, std::initializer_list<uint16_t> tables);
    // Whether the selected controller's run word, as last read or written on
    // the present link, does not run the drive. A write that may run it
    // forgets it.
    void NoteRunWordStopped(bool stopped);
    // The selected controller showed, on the present link, its run word not
    // running, and nothing was written since that may have run it.
    bool RunWordShownStopped() const;

    int ReadTable(uint16_t table, TransferBuffer& buffer);
    int WriteTable(uint16_t table, TransferBuffer& buffer);
    int ReadPage(uint8_t kind, uint32_t address, TransferBuffer& buffer);
    int WritePage(uint8_t kind, uint32_t address, TransferBuffer& buffer);
    int ReadTableRequest(uint16_t table, TransferBuffer& buffer);
    int WriteTableReply(uint16_t table, TransferBuffer& buffer);
    // Writes the bytes to the flash at address and, with verify, reads them back
    // (kReadBackDiffers when they differ); an attempt whose reply was lost or
    // garbled is repeated.
    int WriteFlashRecord(uint32_t address, TransferBuffer& buffer, bool verify);
    int WriteFlashRecord(uint32_t address, const PageBytes& page, bool verify);
    int SendCommandByte(uint8_t command);
    int ReadMMIRecord(unsigned number, MMIRecord& record);

    // Whether another connection through the protocol library can still be opened.
    static bool IsLibraryLoaded();

    using BoardIdentificationRecord = std::array<uint8_t, kBoardIdentificationSize>;
    using VersionRecordBytes = std::array<uint8_t, kVersionRecordSize>;

    // What the connect read of the drive. Every automatic reconnect rewrites it
    // on the communication thread while windows read it on the GUI thread, so
    // each reader gets a copy taken under the records' lock.
    BoardIdentificationRecord GetBoardIdentification() const;
    uint8_t GetApplBoardType() const;
    VersionRecordBytes GetVersionRecord() const;
    int32_t GetFirmwareVersion() const;
    uint32_t GetTable179Value() const;
    FeatureSet GetFeatureSet(int index) const;
    // The user-name text of MMI record 31, read at connect.
    std::string GetDeviceText() const;
    uint8_t GetAddressSlot(int index) const { return m_addressSlots[static_cast<size_t>(index)]; }

    // Makes the wrapper a connection to one serial port uses in place of the
    // protocol library's: a test's drive in the same process. The program sets
    // none; an empty maker takes the port's back to the library.
    using WrapperMaker = std::function<std::unique_ptr<ZSP_RM>()>;
    static void SetPortWrapperMaker(int comPort, WrapperMaker maker);

    // How waits are made; tests replace it so that a Bluetooth connect does not sleep.
    void SetSleep(std::function<void(int ms)> sleep) { m_sleep = std::move(sleep); }

protected:
    // The wrapper of one library copy, made on the first Open.
    virtual std::unique_ptr<ZSP_RM> CreateWrapper();

private:
    // The records a connect reads, kept together under one lock.
    struct Identification {
        BoardIdentificationRecord board{};
        VersionRecordBytes version{};
        uint32_t table179Value = 0;
        std::array<FeatureSet, 4> featureSets;
        std::array<char, 17> deviceText{};
    };

    int ConnectAndIdentify();
    // outcomeUnknown: a reply was lost or garbled, so the attempt may be made again.
    int WriteAndVerifyFlashRecord(uint32_t address, TransferBuffer& buffer, bool verify, bool& outcomeUnknown);
    int Login();
    int ReadRecord(uint16_t table, uint8_t* record, size_t size);
    int ReadBoardIdentification();
    int ReadVersionRecord();
    int ReadTable179Value();
    int ReadFeatureSets();
    int ReadFeatureTable(uint16_t table, FeatureSet& first, FeatureSet& second);
    int ReadDeviceText();
    // Replaces the wrapper when the port's kind (simulator or drive) changed.
    void ChooseWrapper();
    int ResetBusAddress();
    int SelectBusAddress(uint8_t address);
    int SelectTargetAddress();
    void ApplyResultPolicy(int result);
    // The frame of every transfer: connect, select the target, call, apply the policy.
    template <typename Call>
    int Transfer(Call call);

    std::unique_ptr<ZSP_RM> m_wrapper;
    bool m_wrapperIsSimulated = false;
    std::array<char, 64> m_loginBuffer{};
    mutable std::mutex m_identificationLock;
    Identification m_identification;
    int m_targetIndex = 0;
    uint8_t m_selectedAddress = 0;
    std::array<uint8_t, 2> m_addressSlots{};
    std::function<void(int ms)> m_sleep;
    std::atomic<uint64_t> m_linksMade{0};
    std::atomic<uint64_t> m_presentLink{0};
    // The link and controller whose control tables were read holding nothing (0: none).
    uint64_t m_nothingHeldOnLink = 0;
    int m_nothingHeldTarget = 0;
    // The control tables whose release that link and controller took.
    std::set<uint16_t> m_releasedTables;
    uint64_t m_releasedOnLink = 0;
    int m_releasedTarget = 0;
    // The link and controller whose run word was read or written stopped (0: none).
    uint64_t m_stoppedOnLink = 0;
    int m_stoppedTarget = 0;
};

} // namespace ZSP
