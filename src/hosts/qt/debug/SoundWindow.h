// The sound viewer: each channel's waveform, frequency, volume, balance, noise and direct output,
// and the LFO; refreshed once per frame while open.
#pragma once
#include <QWidget>
#include <array>

class QLabel;
class QTimer;

namespace tessel {

class TDebugMenu;
struct SoundState;

class TSoundWindow final : public QWidget {
  public:
    explicit TSoundWindow(TDebugMenu& menu);
    void Refresh();
    // One channel's line of text, and the LFO's, as shown for a snapshot's sound registers.
    static QString ChannelText(const SoundState& sound, int channel);
    static QString LfoText(const SoundState& sound);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    TDebugMenu& menu_;
    std::array<QLabel*, 6> waves_{}, texts_{};
    QLabel* lfo_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace tessel
