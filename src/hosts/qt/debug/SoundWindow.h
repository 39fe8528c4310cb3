// The sound viewer: each channel's waveform, frequency, volume, balance, noise and direct output,
// and the LFO; refreshed once per frame while open.
#pragma once
#include <QWidget>
#include <array>

class QLabel;
class QTimer;

namespace tessel {

class TSoundWindow final : public QWidget {
  public:
    TSoundWindow();
    void Refresh();
    // One channel's line of text as shown.
    QString ChannelText(int channel) const;
    QString LfoText() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    std::array<QLabel*, 6> waves_{}, texts_{};
    QLabel* lfo_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace tessel
